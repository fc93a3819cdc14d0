// Runs inside the game's module: where the game finds its preloaded files, and where its stack
// goes once main is left.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.RR_ASSETS_DIR = "/assets";
});
// main never returns: the frame loop leaves it by an exception that keeps its frames (the scene
// lives in them), but moves the stack pointer back to the top. Whatever the page calls into the
// game afterwards must run below those frames (app/frame_loop.cpp says where).
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  if (Module.rrStack) stackRestore(Module.rrStack);
});
