# Runs qxl-dump on an M3U list and a QXL list written into WORK and checks what it prints: the M3U file on
# the fixed disk C: reads as present on a fixed disk, and a genre number gets its name. Called by CTest:
#   cmake -DQXL_DUMP=<the tool> -DWORK=<a scratch folder> -P qxl_dump_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/a.mp3" "not really audio")
file(WRITE "${WORK}/list.m3u" "a.mp3\n")
file(WRITE "${WORK}/list.qxl"
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QXL VERSION=\"5\"><HEAD PROGRAM=\"Selvane DJ\"/>"
     "<PLAYLIST TITLE=\"Genres\"><ENTRY TITLE=\"g\"><INFO GENRE_ID=\"7\"/></ENTRY></PLAYLIST></QXL>\n")

execute_process(COMMAND "${QXL_DUMP}" --m3u "${WORK}/list.m3u" OUTPUT_VARIABLE m3u RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT m3u MATCHES "a\\.mp3, fixed disk")
  message(FATAL_ERROR "the M3U file should read as present on a fixed disk (exit ${status}):\n${m3u}")
endif()

execute_process(COMMAND "${QXL_DUMP}" "${WORK}/list.qxl" OUTPUT_VARIABLE qxl RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT qxl MATCHES "genre \"Hip-Hop\"")
  message(FATAL_ERROR "genre number 7 should read as Hip-Hop (exit ${status}):\n${qxl}")
endif()
file(REMOVE_RECURSE "${WORK}")
