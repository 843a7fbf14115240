# The arithmetic benchmark: the walk's step on the long double path against
# the portable one, and our cosine and sine against the C library's.
find_package(benchmark QUIET)
if(benchmark_FOUND AND WALK_HAS_TWO_PATHS)
  add_executable(arith_bench bench/arith_bench.cpp)
  target_link_libraries(arith_bench PRIVATE walklib benchmark::benchmark)
endif()
