# quillo_embed_assets(<target> SYMBOL <name> DIR <folder> [DEPENDS <files...>])
#
# Packs every file below DIR into one Brotli-compressed blob (see buildtools/asset_pack) and
# links it into <target> as the byte range [<name>, <name>_end). The blob is pulled in with
# .incbin so multi-megabyte vendor libraries never pass through the C++ compiler.
function(quillo_embed_assets target)
  cmake_parse_arguments(ARG "" "SYMBOL;DIR" "DEPENDS" ${ARGN})
  set(blob "${CMAKE_CURRENT_BINARY_DIR}/${ARG_SYMBOL}.qassets")
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/${ARG_SYMBOL}.S")
  add_custom_command(
    OUTPUT "${blob}"
    COMMAND asset_pack "${ARG_DIR}" "${blob}"
    DEPENDS asset_pack ${ARG_DEPENDS}
    COMMENT "Packing ${ARG_SYMBOL} from ${ARG_DIR}"
    VERBATIM)
  file(WRITE "${asm}.in"
    ".section .rodata\n"
    ".balign 16\n"
    ".global ${ARG_SYMBOL}\n"
    "${ARG_SYMBOL}:\n"
    ".incbin \"${blob}\"\n"
    ".global ${ARG_SYMBOL}_end\n"
    "${ARG_SYMBOL}_end:\n"
    ".section .note.GNU-stack,\"\",@progbits\n")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${blob}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()

# quillo_web_build(<out-var> PACKAGE <workspace dir> OUTDIR <folder> SOURCES <globs...>)
#
# Runs the workspace's `npm run build -- --outDir <folder>` whenever one of its sources changes.
# Sets <out-var> to a stamp file to list in DEPENDS.
function(quillo_web_build out_var)
  cmake_parse_arguments(ARG "" "PACKAGE;OUTDIR" "SOURCES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES})
  string(MAKE_C_IDENTIFIER "${ARG_PACKAGE}" id)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${id}.web.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND npm run --silent build -w "${ARG_PACKAGE}" -- --outDir "${ARG_OUTDIR}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    DEPENDS ${sources}
    COMMENT "Building the ${ARG_PACKAGE} front end"
    VERBATIM)
  set(${out_var} "${stamp}" PARENT_SCOPE)
endfunction()
