// Input scripts given to the headless game: any text must either be refused with one line naming
// the file and line, or give events whose times and directions the player can use as they are.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/input_script.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const app::InputScript script = app::parse_input_script(text, "fuzz.txt");
    int line = 0;
    for (const app::ScriptEvent& e : script.events) {
      fuzz::check(e.line > line);
      line = e.line;
      fuzz::check(std::isfinite(e.seconds) && e.seconds >= 0 &&
                  e.seconds <= app::kLongestScriptTime);
      fuzz::check(std::isfinite(e.direction.x) && std::isfinite(e.direction.y));
    }
  } catch (const app::ScriptError& e) {
    const std::string what = e.what();
    fuzz::check(what.rfind("fuzz.txt:", 0) == 0 && what.find('\n') == std::string::npos);
  }
  return 0;
}
