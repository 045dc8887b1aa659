# The program's own list of needed libraries: those opened on first use (mail and SMS, workbook
# reading and writing, charts) and Qt Network with its Kerberos chain must not be among them, or the loader opens them before main.
# The chart module it opens must stand beside it.
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${PROGRAM}")
endif()
if(NOT dynamic MATCHES "NEEDED")
    message(FATAL_ERROR "no needed libraries listed for ${PROGRAM}")
endif()
foreach(lib curl orcus freexl xlsxwriter Qt6Charts Qt6OpenGL Qt6Network)
    if(dynamic MATCHES "NEEDED[^\n]*\\[lib${lib}")
        message(FATAL_ERROR "${PROGRAM} needs lib${lib} at start")
    endif()
endforeach()
get_filename_component(folder ${PROGRAM} DIRECTORY)
if(NOT EXISTS ${folder}/drevola-charts.so)
    message(FATAL_ERROR "no chart module beside ${PROGRAM}")
endif()
