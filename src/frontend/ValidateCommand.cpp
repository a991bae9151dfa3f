// `wildrun validate PATH...`: checks scene and template files (a folder: every .json file
// below it) and prints every error of every file, one line each. Exits non-zero when any
// file has an error. Files below a folder named "templates" are read as templates.

#include "frontend/Commands.h"
#include "frontend/Flags.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace frontend {

namespace {

struct ValidateOptions {
  std::vector<std::string> paths;
  std::string assets, templates;
};

std::vector<std::filesystem::path> FilesOf(const std::vector<std::string>& paths) {
  std::vector<std::filesystem::path> files;
  for (const auto& p : paths) {
    std::error_code ec;
    if (!std::filesystem::is_directory(p, ec)) {
      files.emplace_back(p);  // a missing file is reported by the check itself
      continue;
    }
    std::vector<std::filesystem::path> found;
    for (std::filesystem::recursive_directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file() && it->path().extension() == ".json") found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

int Validate(const ValidateOptions& options) {
  if (!options.assets.empty()) rt::AssetFolders::SetRoot(options.assets);
  if (!options.templates.empty()) rt::AssetFolders::SetTemplates(options.templates);
  rt::SetLogEcho(rt::LogEcho::None);
  // Some asset loaders want an engine to exist; nothing is built into it.
  rt::Engine engine;
  size_t errors = 0, bad = 0;
  std::vector<std::filesystem::path> files = FilesOf(options.paths);
  for (const auto& file : files) {
    std::vector<rt::SceneError> found = rt::ValidateFile(file);
    for (const auto& e : found) std::printf("%s\n", e.Line().c_str());
    errors += found.size();
    bad += !found.empty();
  }
  std::printf("%zu file%s checked, %zu with errors, %zu error%s\n", files.size(), files.size() == 1 ? "" : "s", bad,
              errors, errors == 1 ? "" : "s");
  return errors == 0 ? kExitOk : kExitFailed;
}

}  // namespace

void AddValidateCommand(CLI::App& app, std::function<int()>& run) {
  auto* cmd = app.add_subcommand("validate", "Check scene and template files and print every error");
  auto options = std::make_shared<ValidateOptions>();
  cmd->add_option("paths", options->paths, "Scene or template files, or folders of them")->required();
  cmd->add_option("--assets", options->assets, "Assets folder whose templates/ scenes place")->check(NonEmpty("a folder name"));
  cmd->add_option("--templates", options->templates, "Folder of the templates scenes place")
      ->check(NonEmpty("a folder name"));
  cmd->callback([&run, options] { run = [options] { return Validate(*options); }; });
}

}  // namespace frontend
