# Executors, event loops and the monotonic clock, on Boost.Asio.
target_sources(zorcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/TimedQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/LoopQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/CpuPool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/PoolQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/Executor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/EventLoop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/EventLoopExecutor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/DescriptorWatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/PoolExecutor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/HighPrecisionTime.cpp
)
target_link_libraries(zorcore PRIVATE Boost::system Boost::thread)
