// Registers the file types for the program named by the first argument, in the folders the
// environment names, as a start of the workbench does. Exit status 0 when every step worked.
#include "file_types/file_associations.hpp"

int main(int argc, char** argv) { return argc > 1 && quillo::register_file_associations(argv[1]) ? 0 : 1; }
