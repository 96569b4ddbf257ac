# Include roots: each library is seen by what links it as <its folder>/...,
# through a root in the build tree that holds its folder alone (a link to it).
# A file's include path is then its own library and the libraries it links:
# the layers below it. An include of a layer above (or of one beside it that
# it does not use) finds no file and fails to compile.
#
# brimlux_include_root(target folder [PRIVATE]): `folder`, relative to the
# source tree, is target's root; PUBLIC (the default) passes it on to every
# target that links this one.
function(brimlux_include_root target folder)
  set(scope PUBLIC)
  if(ARGN)
    set(scope ${ARGN})
  endif()
  string(MAKE_C_IDENTIFIER "${folder}" name)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  if(NOT IS_SYMLINK ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
