# The page-API modules (included by shell/CMakeLists.txt). wkg.* files are the GTK/GIO side.
target_sources(shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/args.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fs_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fs_scope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/known_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wkg.clipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wkg.dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wkg.known_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wkg.shell_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wkg.window.cpp
)
