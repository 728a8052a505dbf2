/*
 * Hands the process arguments to run_runtime and returns its exit code.
 */
#include "run_runtime.hpp"

int main(int argc, char** argv) { return quillo_runtime::run_runtime(argc, argv); }
