# The RTF templates of resources/blank, copied into the program folder's BLANK folder; a
# template is copied again when its source changes.
file(GLOB KVQ_BLANK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.rtf)
set(KVQ_BLANK_OUTPUTS)
foreach(src IN LISTS KVQ_BLANK_SOURCES)
    get_filename_component(name ${src} NAME)
    set(out ${KVQ_PROGRAM_DIR}/BLANK/${name})
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${KVQ_PROGRAM_DIR}/BLANK
        COMMAND ${CMAKE_COMMAND} -E copy ${src} ${out}.new
        COMMAND ${CMAKE_COMMAND} -E rename ${out}.new ${out}
        DEPENDS ${src}
        COMMENT "Template BLANK/${name}"
        VERBATIM)
    list(APPEND KVQ_BLANK_OUTPUTS ${out})
endforeach()
add_custom_target(kvq_blank ALL DEPENDS ${KVQ_BLANK_OUTPUTS})
