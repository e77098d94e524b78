# Writes the sample record with the test program, draws it with form-render and checks the picture exists.
# cmake -DTEST_PROGRAM=<test> -DRENDER=<form-render> -DDIR=<folder> -P smoke.cmake
file(REMOVE ${DIR}/smoke.frm ${DIR}/smoke.png)
execute_process(COMMAND ${CMAKE_COMMAND} -E env FORM_RENDER_SAMPLE=${DIR}/smoke.frm
                        ${TEST_PROGRAM} --gtest_filter=*WritesTheSampleRecord*
                RESULT_VARIABLE made OUTPUT_QUIET)
if(NOT made EQUAL 0 OR NOT EXISTS ${DIR}/smoke.frm)
  message(FATAL_ERROR "the sample record was not written (${made})")
endif()
execute_process(COMMAND ${RENDER} ${DIR}/smoke.frm ${DIR}/smoke.png RESULT_VARIABLE drawn)
if(NOT drawn EQUAL 0 OR NOT EXISTS ${DIR}/smoke.png)
  message(FATAL_ERROR "form-render failed (${drawn})")
endif()
execute_process(COMMAND ${RENDER} ${DIR}/missing.frm ${DIR}/missing.png RESULT_VARIABLE refused ERROR_QUIET)
if(NOT refused EQUAL 2)
  message(FATAL_ERROR "form-render accepted a missing file (${refused})")
endif()
