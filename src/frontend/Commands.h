#pragma once
// The subcommands of `wildrun`. Each source file that adds one defines a registration
// function and lists it in main.cpp's table; a command returns the process exit status:
// kExitOk, kExitFailed when its input was refused or its work failed (one line on standard
// error says why), and kExitUsage (main's alone) for a command line that does not parse.

#include <CLI/CLI.hpp>

#include <functional>

namespace frontend {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Adds a subcommand to `app`; `run` is set to the function that executes it after parsing.
using CommandRegistration = void (*)(CLI::App& app, std::function<int()>& run);

void AddAutoplayCommand(CLI::App& app, std::function<int()>& run);
void AddDemoCommand(CLI::App& app, std::function<int()>& run);
void AddPlayCommand(CLI::App& app, std::function<int()>& run);
void AddRunCommand(CLI::App& app, std::function<int()>& run);
void AddValidateCommand(CLI::App& app, std::function<int()>& run);

}  // namespace frontend
