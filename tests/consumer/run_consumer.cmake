# cmake -DBUILD=... -DSOURCE=... -DTOOL=... -DWORK=... -DCXX=... [-DSANITIZE=flags] -P run_consumer.cmake
#
# Installs the library of the build BUILD into a scratch prefix, builds the
# consumer project SOURCE against that installation alone, runs it against
# the tool's CSV of the same road, and compares the file it writes with the
# tool's.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    message(FATAL_ERROR "${ARGN}\nfailed (${failed}):\n${out}\n${err}")
  endif()
  message(STATUS "${out}")
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix --component library)
set(tool_command ${TOOL} generate --iso8608 C --points 4096 --seed 1 -o ${WORK}/tool.csv)
run(${tool_command})
set(flags)
if(SANITIZE)
  # An instrumented library needs an instrumented program.
  set(flags "-DCMAKE_CXX_FLAGS=${SANITIZE}" "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZE}")
endif()
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DCMAKE_PREFIX_PATH=${WORK}/prefix -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=Release ${flags})
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${WORK}/build/consumer ${WORK}/tool.csv ${WORK}/library.csv ${tool_command})
run(${CMAKE_COMMAND} -E compare_files ${WORK}/tool.csv ${WORK}/library.csv)
file(REMOVE_RECURSE ${WORK})
