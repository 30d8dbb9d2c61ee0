/*
 * Passes only the program's name to run_app and returns its exit code.
 */
#include "app/startup.h"

int main(int, char** argv) { return run_app(argv[0]); }
