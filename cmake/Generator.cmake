# The binding generator (tools/gen, Python 3.11 or newer for tomllib) turns the
# API descriptions into C++ and C# in build/generated/. Generated code is not
# committed; the build runs the generator whenever a description or the
# generator changes.
set(KAVRIN_GEN_DIR ${CMAKE_BINARY_DIR}/generated)
set(KAVRIN_GEN_PYTHON "" CACHE FILEPATH "Python 3.11+ that runs the generator")
if(NOT KAVRIN_GEN_PYTHON)
  file(GLOB _gen_candidates /root/.pyenv/versions/3.1[1-9].*/bin/python3.1[1-9])
  foreach(exe IN LISTS KAVRIN_PY_VERSIONS)
    list(APPEND _gen_candidates ${KAVRIN_PY_EXE_${exe}})
  endforeach()
  find_program(_sys_python3 python3)
  if(_sys_python3)
    list(APPEND _gen_candidates ${_sys_python3})
  endif()
  foreach(exe IN LISTS _gen_candidates)
    execute_process(COMMAND ${exe} -c "import sys, tomllib; sys.exit(0 if sys.version_info >= (3, 11) else 1)"
                    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
    if(_rc EQUAL 0)
      set(KAVRIN_GEN_PYTHON ${exe} CACHE FILEPATH "Python 3.11+ that runs the generator" FORCE)
      break()
    endif()
  endforeach()
endif()
if(NOT KAVRIN_GEN_PYTHON)
  message(FATAL_ERROR "the generator needs Python 3.11 or newer; pass -DKAVRIN_GEN_PYTHON=...")
endif()
message(STATUS "Generator runs on ${KAVRIN_GEN_PYTHON}")

file(GLOB _gen_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen/*.py)
# The API descriptions, one per Python module, as the generator finds them
# in the folder tree (generate.py --list: file, stem, extension). A
# description's parts are the other .toml files beside it. Each description
# file gives one unit of C++ (bindings/<stem>.gen.cpp for the module's own
# file, <stem>.<part>.gen.cpp for a part) and the module one header and one
# C# file of stand-in interop classes, which joins the interop assembly
# through the generator's response file. The bindings of the library's
# modules (KAVRIN_GEN_EMAIL_CPP) belong to the runtime core, since the
# generic wrappers of library element types use their converters; the
# probe's fixture is included by the probe's own source. A description file
# added or removed configures the build again.
file(GLOB_RECURSE _gen_tree CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/email/*.toml ${CMAKE_SOURCE_DIR}/tests/probe/*.toml)
execute_process(COMMAND ${KAVRIN_GEN_PYTHON} -I ${CMAKE_SOURCE_DIR}/tools/gen/generate.py --list ${CMAKE_SOURCE_DIR}
                OUTPUT_VARIABLE _gen_list RESULT_VARIABLE _rc ERROR_VARIABLE _gen_error)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the generator finds no descriptions: ${_gen_error}")
endif()
string(REPLACE "\n" ";" _gen_lines "${_gen_list}")
set(KAVRIN_GEN_DESCRIPTIONS "")
set(KAVRIN_GEN_BINDING_OUTPUTS "")
set(KAVRIN_GEN_EMAIL_CPP "")
set(KAVRIN_GEN_CS "")
foreach(line IN LISTS _gen_lines)
  separate_arguments(_fields UNIX_COMMAND "${line}")
  list(LENGTH _fields _n)
  if(_n LESS 3)
    continue()
  endif()
  list(GET _fields 0 _file)
  list(GET _fields 1 stem)
  list(GET _fields 2 _target)
  get_filename_component(_dir ${CMAKE_SOURCE_DIR}/${_file} DIRECTORY)
  file(GLOB _parts CONFIGURE_DEPENDS ${_dir}/*.toml)
  list(REMOVE_ITEM _parts ${CMAKE_SOURCE_DIR}/${_file})
  list(APPEND KAVRIN_GEN_DESCRIPTIONS ${CMAKE_SOURCE_DIR}/${_file} ${_parts})
  set(_units ${KAVRIN_GEN_DIR}/bindings/${stem}.gen.cpp)
  foreach(_part IN LISTS _parts)
    get_filename_component(_pname ${_part} NAME_WE)
    list(APPEND _units ${KAVRIN_GEN_DIR}/bindings/${stem}.${_pname}.gen.cpp)
  endforeach()
  list(APPEND KAVRIN_GEN_BINDING_OUTPUTS ${KAVRIN_GEN_DIR}/bindings/${stem}.gen.h ${_units})
  list(APPEND KAVRIN_GEN_CS ${KAVRIN_GEN_DIR}/standin/${stem}.gen.cs)
  if(_target STREQUAL "email")
    list(APPEND KAVRIN_GEN_EMAIL_CPP ${_units})
  endif()
endforeach()
list(REMOVE_DUPLICATES KAVRIN_GEN_DESCRIPTIONS)
# the member template instances that several of the library's units use, compiled once
list(APPEND KAVRIN_GEN_EMAIL_CPP ${KAVRIN_GEN_DIR}/bindings/instances.gen.cpp)
list(APPEND KAVRIN_GEN_BINDING_OUTPUTS ${KAVRIN_GEN_DIR}/bindings/instances.gen.cpp)
set(_gen_inputs ${CMAKE_SOURCE_DIR}/generic/catalogue.toml ${KAVRIN_GEN_DESCRIPTIONS})
set(KAVRIN_GEN_HOSTS_CPP ${KAVRIN_GEN_DIR}/generic_hosts.gen.cpp)
list(APPEND KAVRIN_GEN_CS ${KAVRIN_GEN_DIR}/cs/generic_lists.gen.cs
     ${KAVRIN_GEN_DIR}/cs/GenericArrays.gen.cs ${KAVRIN_GEN_DIR}/cs/generic_iteration.gen.cs ${KAVRIN_GEN_DIR}/cs_sources.rsp)
set(KAVRIN_GEN_OUTPUTS ${KAVRIN_GEN_DIR}/generic_hosts.gen.h ${KAVRIN_GEN_HOSTS_CPP} ${KAVRIN_GEN_DIR}/generic_elements.gen.h
    ${KAVRIN_GEN_DIR}/generic_lists.gen.h ${KAVRIN_GEN_DIR}/generic_lists.gen.inc
    ${KAVRIN_GEN_DIR}/generic_arrays.gen.h ${KAVRIN_GEN_DIR}/generic_arrays.gen.inc
    ${KAVRIN_GEN_DIR}/generic_iteration.gen.h ${KAVRIN_GEN_DIR}/generic_iteration.gen.inc ${KAVRIN_GEN_DIR}/generic_module.gen.inc
    ${KAVRIN_GEN_DIR}/generic_callbacks.gen.inc ${KAVRIN_GEN_BINDING_OUTPUTS} ${KAVRIN_GEN_CS})
# The stamp is the command's one output and the generated files its
# byproducts: the generator runs once when a description or the generator
# changes and rewrites only the files whose text changed, so a no-op build
# runs nothing and a changed description recompiles only the units it changes.
add_custom_command(OUTPUT ${KAVRIN_GEN_DIR}/.stamp
  BYPRODUCTS ${KAVRIN_GEN_OUTPUTS}
  COMMAND ${KAVRIN_GEN_PYTHON} -I ${CMAKE_SOURCE_DIR}/tools/gen/generate.py ${CMAKE_SOURCE_DIR} ${KAVRIN_GEN_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${KAVRIN_GEN_DIR}/.stamp
  DEPENDS ${_gen_scripts} ${_gen_inputs}
  COMMENT "Generating bindings from the API descriptions")
add_custom_target(kavrin_generated DEPENDS ${KAVRIN_GEN_DIR}/.stamp)
