# Lays out the program folder beside the executable: DATA/ with the shipped tables, BLANK/ and
# ini.dbf. The tables are made in a staging folder first and copied only into a program folder
# that has none yet (see tools/make_data.cpp).
set(KVQ_SHIPPED_DIR ${CMAKE_BINARY_DIR}/shipped)
add_custom_command(
    OUTPUT ${KVQ_SHIPPED_DIR}/stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KVQ_SHIPPED_DIR}
    COMMAND make_data ${KVQ_SHIPPED_DIR} ${KVQ_PROGRAM_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${KVQ_SHIPPED_DIR}/stamp
    DEPENDS make_data
    COMMENT "Laying out the program folder ${KVQ_PROGRAM_DIR}"
    VERBATIM)
add_custom_target(kvq_layout ALL DEPENDS ${KVQ_SHIPPED_DIR}/stamp)
add_dependencies(kestrova kvq_layout)

# Function names in the call stacks of ErrorLog.htm.
set_target_properties(kestrova PROPERTIES ENABLE_EXPORTS ON)
