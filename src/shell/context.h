// The compiled-in configuration of the application.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "shell/assets.h"

namespace pelto::shell {

struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

struct WindowSettings {
  std::string_view label = "main";
  std::string_view title = "Pelto";
  std::string_view page = "index.html";
  int width = 1100;
  int height = 720;
  int min_width = 820;
  int min_height = 520;
  bool centered = true;
  // The page's splash colour: the window shows it from the moment it is mapped
  // until the page draws its first frame.
  std::string_view background = "#16161e";
};

// Where the updater looks for new versions, and the key every package must be
// signed with: base64 of a minisign public-key file.
struct UpdaterConfig {
  std::string_view endpoint = "https://updates.sivro.com/pelto/latest.json";
  std::string_view public_key =
      "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgN0FEMzM0QUZDOTdFNUFGQgpSV1Q3V243SnJ6VF"
      "Rlc2VDMU1WT290U1ZKN1NwV0hMZ1Z6akR4ekhPdmNnSnEzeit3OTRMS0dCUQo=";
};

struct AppContext {
  std::string_view product_name = "Pelto";
  std::string_view version_text = "1.12.4";
  Version version;
  std::string_view identifier = "com.sivro.pelto.gui";
  WindowSettings window;
  UpdaterConfig updater;
  const AssetTable* assets = nullptr;
};

// Builds the context around the embedded asset table; it reads no file.
AppContext app_context(const AssetTable& assets);

// Runs app_context on a thread of its own with an 8 MiB stack and joins it.
// The error is the line start-up writes before it ends with status 101.
std::expected<AppContext, std::string> build_context_on_thread(const AssetTable& assets);

}  // namespace pelto::shell
