# Builds the resource object: the icon, cursors and digits from their text pixel maps, the version header
# and manifest from the project version, and the script converted to Windows-1252. A failing step,
# windres included, fails the build.
set(res_src ${CMAKE_SOURCE_DIR}/res)
set(res_out ${CMAKE_BINARY_DIR}/res)
file(MAKE_DIRECTORY ${res_out})

configure_file(${res_src}/version.h.in ${res_out}/version.h @ONLY)
configure_file(${res_src}/fenrik.manifest.in ${res_out}/fenrik.manifest @ONLY)

set(pixmap_tool ${CMAKE_SOURCE_DIR}/tools/pixmap_to_res.py)
# The tray icon: the 16-colour 16x16 image first, then one 32-bit image per larger size, each
# drawn for its size.
set(icon_maps ${res_src}/tray_icon.txt)
foreach(size 20 24 32 40 48)
    list(APPEND icon_maps ${res_src}/tray_icon_${size}.txt)
endforeach()
set(res_images ${res_out}/tray_icon.ico)
add_custom_command(
    OUTPUT ${res_out}/tray_icon.ico
    COMMAND ${Python3_EXECUTABLE} ${pixmap_tool} icon ${icon_maps} ${res_out}/tray_icon.ico
    DEPENDS ${pixmap_tool} ${icon_maps}
    COMMENT "Generating tray_icon.ico")
foreach(name cursor_rect cursor_freehand)
    add_custom_command(
        OUTPUT ${res_out}/${name}.cur
        COMMAND ${Python3_EXECUTABLE} ${pixmap_tool} cursor ${res_src}/${name}.txt ${res_out}/${name}.cur
        DEPENDS ${pixmap_tool} ${res_src}/${name}.txt
        COMMENT "Generating ${name}.cur")
    list(APPEND res_images ${res_out}/${name}.cur)
endforeach()

# The countdown's digits, which the tray icon shows over the scissors.
add_custom_command(
    OUTPUT ${res_out}/countdown_digits.bmp
    COMMAND ${Python3_EXECUTABLE} ${pixmap_tool} bitmap ${res_src}/countdown_digits.txt ${res_out}/countdown_digits.bmp
    DEPENDS ${pixmap_tool} ${res_src}/countdown_digits.txt
    COMMENT "Generating countdown_digits.bmp")
list(APPEND res_images ${res_out}/countdown_digits.bmp)

add_custom_command(
    OUTPUT ${res_out}/fenrik.rc
    COMMAND ${ICONV} -f UTF-8 -t CP1252 ${res_src}/fenrik.rc -o ${res_out}/fenrik.rc
    DEPENDS ${res_src}/fenrik.rc
    COMMENT "Converting the resource script to Windows-1252")

set(FENRIK_RESOURCE_OBJECT ${res_out}/fenrik_res.o)
add_custom_command(
    OUTPUT ${FENRIK_RESOURCE_OBJECT}
    COMMAND ${CMAKE_RC_COMPILER} --codepage=1252 -I${res_out} -I${res_src} -O coff
            -i ${res_out}/fenrik.rc -o ${FENRIK_RESOURCE_OBJECT}
    DEPENDS ${res_out}/fenrik.rc ${res_src}/resource.h ${res_out}/version.h ${res_out}/fenrik.manifest ${res_images}
    COMMENT "Compiling resources")
set_source_files_properties(${FENRIK_RESOURCE_OBJECT} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
