# Fails when a source of kvq_core includes a Qt header.
string(REPLACE " " ";" files "${SOURCES}")
foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Q[A-Za-z]+")
    if(lines)
        message(FATAL_ERROR "${f} includes Qt: ${lines}")
    endif()
endforeach()
