/*
 * Runner entry point: passes the arguments to RunnerMain and returns its result as the exit
 * status.
 */
#include "runner/command_line.h"

int main(int argc, char** argv) { return lx::RunnerMain(argc, argv); }
