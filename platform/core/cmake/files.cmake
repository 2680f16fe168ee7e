# Files and folders, safe saves, byte streams, binary-to-text encoding and the localizer.
target_sources(zorcore PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src/FileSystemSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/File.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/Dir.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/PlatformByteStream.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/SafeSave.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/FileUtils.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/BinaryEncoding.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/Localizer.cpp
)
