#pragma once

namespace app {

// Runs the process: the windowed application, or a command given on the command line.
int ejecutar(int argc, char** argv);

} // namespace app
