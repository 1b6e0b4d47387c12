# The help file Kestrova.chm: our own pages compiled with chmcmd (Debian package fp-utils) and
# placed in the program folder beside the executable.
find_program(KVQ_CHMCMD chmcmd)
file(GLOB KVQ_HELP_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/*.htm ${CMAKE_CURRENT_LIST_DIR}/*.css
    ${CMAKE_CURRENT_LIST_DIR}/*.hhp ${CMAKE_CURRENT_LIST_DIR}/*.hhc)
set(KVQ_HELP_WORK ${CMAKE_BINARY_DIR}/help)
if(KVQ_CHMCMD)
    # Compiled in a folder of its own, then moved into place whole.
    add_custom_command(
        OUTPUT ${KVQ_PROGRAM_DIR}/Kestrova.chm
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${KVQ_HELP_WORK}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${KVQ_HELP_WORK} ${KVQ_PROGRAM_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy ${KVQ_HELP_SOURCES} ${KVQ_HELP_WORK}
        COMMAND ${CMAKE_COMMAND} -E chdir ${KVQ_HELP_WORK} ${KVQ_CHMCMD} --verbosity 0 Kestrova.hhp
        COMMAND ${CMAKE_COMMAND} -E copy ${KVQ_HELP_WORK}/Kestrova.chm ${KVQ_PROGRAM_DIR}/Kestrova.chm.new
        COMMAND ${CMAKE_COMMAND} -E rename ${KVQ_PROGRAM_DIR}/Kestrova.chm.new
                ${KVQ_PROGRAM_DIR}/Kestrova.chm
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        DEPENDS ${KVQ_HELP_SOURCES}
        COMMENT "Compiling the help file Kestrova.chm"
        VERBATIM)
    add_custom_target(kvq_help ALL DEPENDS ${KVQ_PROGRAM_DIR}/Kestrova.chm)
else()
    message(WARNING "chmcmd (package fp-utils) not found: Kestrova.chm is not built")
endif()
