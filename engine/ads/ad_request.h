#pragma once
// What a load asks the network for.

#include <string>
#include <vector>

namespace engine::ads {

/// The options of one ad request. The game only ever sends the default request.
struct AdRequest {
  /// Targeting keywords; none by default.
  std::vector<std::string> keywords;

  /// A request with the network's default options.
  static AdRequest default_request() { return {}; }
};

}  // namespace engine::ads
