# Fonts embedded into the app: IBM Plex Sans JP and the Material Icons styles, installed from npm
# by scripts/setup, converted from woff2 to ttf here (faster to load than woff2 and readable
# everywhere) and compiled in as Qt resources under :/fonts. Nothing is fetched at run time.
find_program(WOFF2_DECOMPRESS woff2_decompress REQUIRED)

set(BRUNELD_FONT_PACKAGES ${CMAKE_SOURCE_DIR}/third_party/fonts/node_modules)
set(BRUNELD_FONT_SOURCES
  material-icons/iconfont/material-icons.woff2
  material-icons/iconfont/material-icons-outlined.woff2
  material-icons/iconfont/material-icons-round.woff2
  @ibm/plex-sans-jp/fonts/complete/woff2/hinted/IBMPlexSansJP-Regular.woff2
  @ibm/plex-sans-jp/fonts/complete/woff2/hinted/IBMPlexSansJP-SemiBold.woff2
  @ibm/plex-sans-jp/fonts/complete/woff2/hinted/IBMPlexSansJP-Bold.woff2)

function(bruneld_embed_fonts target)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/fonts)
  set(ttfs)
  foreach(source ${BRUNELD_FONT_SOURCES})
    set(input ${BRUNELD_FONT_PACKAGES}/${source})
    if(NOT EXISTS ${input})
      message(FATAL_ERROR "Font ${source} is missing: run scripts/setup to install the font packages")
    endif()
    get_filename_component(stem ${source} NAME_WE)
    set(ttf ${out_dir}/${stem}.ttf)
    # woff2_decompress writes beside its input, so it works on a copy in the build tree.
    add_custom_command(OUTPUT ${ttf}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${input} ${out_dir}/${stem}.woff2
      COMMAND ${WOFF2_DECOMPRESS} ${out_dir}/${stem}.woff2
      COMMAND ${CMAKE_COMMAND} -E remove ${out_dir}/${stem}.woff2
      DEPENDS ${input}
      COMMENT "Converting ${stem} to ttf"
      VERBATIM)
    list(APPEND ttfs ${ttf})
  endforeach()
  set_source_files_properties(${ttfs} PROPERTIES GENERATED TRUE)
  set(qrc ${out_dir}/bruneld_fonts.qrc)
  set(entries)
  foreach(ttf ${ttfs})
    get_filename_component(name ${ttf} NAME)
    string(APPEND entries "    <file alias=\"${name}\">${ttf}</file>\n")
  endforeach()
  file(CONFIGURE OUTPUT ${qrc} CONTENT "<RCC>\n  <qresource prefix=\"/fonts\">\n${entries}  </qresource>\n</RCC>\n")
  # Big resources: rcc writes the 18 MB straight into an object file, where a C++ array of them
  # would take a minute to compile. Stored uncompressed, so the app hands Qt the fonts where they
  # lie in the program instead of unpacking them into memory at every start. The object is pulled
  # out of the static library by the loader's Q_INIT_RESOURCE.
  qt6_add_big_resources(font_objects ${qrc} OPTIONS --no-compress)
  target_sources(${target} PRIVATE ${font_objects})
endfunction()
