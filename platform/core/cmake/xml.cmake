# SAX-style XML reading on expat, and the attribute encoder.
target_sources(zorcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/xml/AbstractParseHandler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/xml/AbstractDocParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/xml/HardenedExpatParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/xml/ExpatDocParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/xml/XMLUtils.cpp
)
target_link_libraries(zorcore PRIVATE EXPAT::EXPAT)
