// wildrun: the command-line front end of the game and its runtime. Exit status: 0 when the
// command did what it was asked, 1 when its input was refused or its work failed, 2 when the
// command line itself does not parse; every refusal is one line on standard error.

#include "frontend/Commands.h"
#include "platform/datafile/Quote.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
  CLI::App app{"Wildrun: a mission-based 3D action game and its runtime"};
  app.set_version_flag("--version", std::string("wildrun ") + WR_VERSION);
  app.require_subcommand(1);
  app.footer("Exit status: 0 done, 1 refused input or a failed run, 2 a command line that does not parse.");
  // A refused command line is one line, whatever the values it quotes hold.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "wildrun: " + rt::OneLine(e.what()) + " (see --help)\n";
  });

  std::function<int()> run;
  for (frontend::CommandRegistration add :
       {&frontend::AddAutoplayCommand, &frontend::AddDemoCommand, &frontend::AddPlayCommand, &frontend::AddRunCommand, &frontend::AddValidateCommand}) {
    add(app, run);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);  // prints the help, the version or the refusal
    return status == 0 ? frontend::kExitOk : frontend::kExitUsage;
  }
  try {
    return run ? run() : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wildrun: %s\n", rt::OneLine(e.what()).c_str());
    return frontend::kExitFailed;
  }
}
