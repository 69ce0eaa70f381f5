/*
 * Hands the command line to PackMain and returns its exit status.
 */
#include "tools/pack_tool.h"

int main(int argc, char** argv) { return lx::PackMain(argc, argv); }
