# Property lists and their XML text form (read through expat).
target_sources(zorcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/PropList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/PropListXmlReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/PropListXmlWriter.cpp
)
target_link_libraries(zorcore PRIVATE EXPAT::EXPAT)
