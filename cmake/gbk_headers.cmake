# gbk_headers(TARGET NAME...): texts in code page 936 are written as text in
# NAME.h.in beside the calling CMakeLists.txt; the build makes of each the
# header <folder>/NAME.h, with every text as its GBK bytes
# (tools/gbk_header.py), before TARGET is compiled, and lets TARGET and what
# links it include it. Every call in one folder names the same headers: the
# first makes them, for each target that asks.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(gbk_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MAKE_C_IDENTIFIER "${folder}_gbk_headers" maker)
  if(NOT TARGET ${maker})
    set(headers)
    foreach(name ${ARGN})
      set(header ${CMAKE_CURRENT_BINARY_DIR}/generated/${folder}/${name}.h)
      add_custom_command(OUTPUT ${header}
                         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/gbk_header.py
                                 ${CMAKE_CURRENT_SOURCE_DIR}/${name}.h.in ${header}
                         DEPENDS ${name}.h.in ${PROJECT_SOURCE_DIR}/tools/gbk_header.py)
      list(APPEND headers ${header})
    endforeach()
    add_custom_target(${maker} DEPENDS ${headers})
  endif()
  add_dependencies(${target} ${maker})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()
