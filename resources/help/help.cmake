# The help file Kestrova.chm: our own pages compiled with chmcmd (Debian package fp-utils) and
# placed in the program folder beside the executable. The pages and the contents file are kept
# in UTF-8 and compiled in Windows-1251, which is what CHM viewers read.
find_program(KVQ_CHMCMD chmcmd)
file(GLOB KVQ_HELP_PAGES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/*.htm ${CMAKE_CURRENT_LIST_DIR}/*.hhc)
file(GLOB KVQ_HELP_FILES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/*.css ${CMAKE_CURRENT_LIST_DIR}/*.hhp)
set(KVQ_HELP_SOURCES ${KVQ_HELP_PAGES} ${KVQ_HELP_FILES})
set(KVQ_HELP_WORK ${CMAKE_BINARY_DIR}/help)
if(KVQ_CHMCMD)
    set(KVQ_HELP_ENCODE)
    foreach(page IN LISTS KVQ_HELP_PAGES)
        get_filename_component(name ${page} NAME)
        list(APPEND KVQ_HELP_ENCODE COMMAND encode_help ${page} ${KVQ_HELP_WORK}/${name})
    endforeach()
    # Compiled in a folder of its own, then moved into place whole.
    add_custom_command(
        OUTPUT ${KVQ_PROGRAM_DIR}/Kestrova.chm
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${KVQ_HELP_WORK}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${KVQ_HELP_WORK} ${KVQ_PROGRAM_DIR}
        COMMAND ${CMAKE_COMMAND} -E copy ${KVQ_HELP_FILES} ${KVQ_HELP_WORK}
        ${KVQ_HELP_ENCODE}
        COMMAND ${CMAKE_COMMAND} -E chdir ${KVQ_HELP_WORK} ${KVQ_CHMCMD} --verbosity 0 Kestrova.hhp
        COMMAND ${CMAKE_COMMAND} -E copy ${KVQ_HELP_WORK}/Kestrova.chm ${KVQ_PROGRAM_DIR}/Kestrova.chm.new
        COMMAND ${CMAKE_COMMAND} -E rename ${KVQ_PROGRAM_DIR}/Kestrova.chm.new
                ${KVQ_PROGRAM_DIR}/Kestrova.chm
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        DEPENDS ${KVQ_HELP_SOURCES} encode_help
        COMMENT "Compiling the help file Kestrova.chm"
        VERBATIM)
    add_custom_target(kvq_help ALL DEPENDS ${KVQ_PROGRAM_DIR}/Kestrova.chm)
else()
    message(WARNING "chmcmd (package fp-utils) not found: Kestrova.chm is not built")
endif()
