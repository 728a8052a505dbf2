#include "file_types/file_associations.hpp"

namespace quillo {

bool register_file_associations(const std::string&) { return true; }

}  // namespace quillo
