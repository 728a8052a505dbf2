#pragma once
// The workbench's page-API allowlist: what its page may call, on which paths and targets.
#include "shell/page_api.hpp"

namespace quillo {

shell::PageApiConfig workbench_page_api();

}  // namespace quillo
