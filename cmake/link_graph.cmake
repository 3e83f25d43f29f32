# The links of every target as its CMakeLists wrote them, for the layers'
# check (scripts/check_layers.py), which refuses a link that runs upwards or
# round in a circle. Written by each configure into the build folder
# (link_graph.txt), one item a line:
#   target  NAME  TYPE
#   link    NAME  ITEM    (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES)
#   flag    NAME  ITEM    (the link options and flags; NAME "-" for the
#                          flags of every link)
# The items are taken before generator expressions are evaluated: the check
# counts every target an item names, whatever the condition around it.
# (The build's own view of the links, CMake's file API, gives a circle of
# static libraries as a chain and leaves out the link that closes it.)

function(link_graph_targets directory result)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    link_graph_targets(${subdirectory} more)
    list(APPEND targets ${more})
  endforeach()
  set(${result} ${targets} PARENT_SCOPE)
endfunction()

function(write_link_graph file)
  link_graph_targets(${PROJECT_SOURCE_DIR} targets)
  set(text "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    string(APPEND text "target\t${target}\t${type}\n")
    foreach(kind_and_property link:LINK_LIBRARIES link:INTERFACE_LINK_LIBRARIES flag:LINK_OPTIONS
                              flag:INTERFACE_LINK_OPTIONS flag:LINK_FLAGS flag:STATIC_LIBRARY_OPTIONS)
      string(REPLACE ":" ";" pair ${kind_and_property})
      list(GET pair 0 kind)
      list(GET pair 1 property)
      get_target_property(items ${target} ${property})
      if(items)
        foreach(item ${items})
          string(APPEND text "${kind}\t${target}\t${item}\n")
        endforeach()
      endif()
    endforeach()
  endforeach()
  foreach(kind EXE SHARED MODULE STATIC)
    foreach(suffix "" _DEBUG _RELEASE _RELWITHDEBINFO _MINSIZEREL)
      if(CMAKE_${kind}_LINKER_FLAGS${suffix})
        string(APPEND text "flag\t-\t${CMAKE_${kind}_LINKER_FLAGS${suffix}}\n")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

write_link_graph(${PROJECT_BINARY_DIR}/link_graph.txt)
