# gbk_headers(TARGET NAME...): texts in code page 936 are written as text in
# NAME.h.in beside the calling CMakeLists.txt; the build makes of each the
# header <folder>/NAME.h, with every text as its GBK bytes
# (tools/gbk_header.py), and lets TARGET and what links it include it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(gbk_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(name ${ARGN})
    set(header ${CMAKE_CURRENT_BINARY_DIR}/generated/${folder}/${name}.h)
    add_custom_command(OUTPUT ${header}
                       COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/gbk_header.py
                               ${CMAKE_CURRENT_SOURCE_DIR}/${name}.h.in ${header}
                       DEPENDS ${name}.h.in ${PROJECT_SOURCE_DIR}/tools/gbk_header.py)
    target_sources(${target} PRIVATE ${header})
  endforeach()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()
