/*
 * Hands the process arguments to run_app and exits with its result.
 */
#include "run_app.hpp"

int main(int argc, char** argv) { return quillo::run_app(argc, argv); }
