#pragma once
// The subcommands of `wildrun`. Each source file that adds one defines a registration
// function and lists it in main.cpp's table; a command returns the process exit code.

#include <CLI/CLI.hpp>

#include <functional>

namespace frontend {

// Adds a subcommand to `app`; `run` is set to the function that executes it after parsing.
using CommandRegistration = void (*)(CLI::App& app, std::function<int()>& run);

void AddDemoCommand(CLI::App& app, std::function<int()>& run);
void AddRunCommand(CLI::App& app, std::function<int()>& run);
void AddValidateCommand(CLI::App& app, std::function<int()>& run);

}  // namespace frontend
