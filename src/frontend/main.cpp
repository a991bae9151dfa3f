// wildrun: the command-line front end of the game and its runtime.

#include "frontend/Commands.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  CLI::App app{"Wildrun: a mission-based 3D action game and its runtime"};
  app.set_version_flag("--version", std::string("wildrun ") + WR_VERSION);
  app.require_subcommand(1);

  std::function<int()> run;
  for (frontend::CommandRegistration add :
       {&frontend::AddDemoCommand, &frontend::AddRunCommand, &frontend::AddValidateCommand}) {
    add(app, run);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  try {
    return run ? run() : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wildrun: %s\n", e.what());
    return 1;
  }
}
