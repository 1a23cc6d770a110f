# The `packages` target: the ZIP (the exe and the readme) and the NSIS installer in build/packages/,
# both named after the project version, which the installer's version resource carries too. Each is
# left out when its tool is missing, and the tool is built all the same.
find_program(MAKENSIS makensis)
find_program(ZIP zip)

set(package_stage ${CMAKE_BINARY_DIR}/packaging)
set(package_dir ${CMAKE_BINARY_DIR}/packages)
set(package_zip ${package_dir}/fenrik-${PROJECT_VERSION}-win32.zip)
set(package_setup ${package_dir}/fenrik-${PROJECT_VERSION}-win32-setup.exe)
file(MAKE_DIRECTORY ${package_dir})

# The readme is read on Windows, by Notepad too: CRLF line ends and Windows-1252.
configure_file(${CMAKE_SOURCE_DIR}/packaging/README.txt ${package_stage}/README.utf8.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(
    OUTPUT ${package_stage}/README.txt
    COMMAND ${ICONV} -f UTF-8 -t CP1252 ${package_stage}/README.utf8.txt -o ${package_stage}/README.txt
    DEPENDS ${package_stage}/README.utf8.txt
    COMMENT "Converting the readme to Windows-1252")

set(packages)
if(ZIP)
    # zip adds to an archive that exists, so the old one goes first.
    add_custom_command(
        OUTPUT ${package_zip}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${package_zip}
        COMMAND ${ZIP} -q -j -X ${package_zip} $<TARGET_FILE:fenrik> ${package_stage}/README.txt
        DEPENDS fenrik ${package_stage}/README.txt
        COMMENT "Packing ${package_zip}")
    list(APPEND packages ${package_zip})
else()
    message(STATUS "zip not found: the ZIP package is left out")
endif()

if(MAKENSIS)
    add_custom_command(
        OUTPUT ${package_setup}
        COMMAND ${MAKENSIS} -V2 -WX -INPUTCHARSET UTF8
                -DVERSION=${PROJECT_VERSION}
                -DVERSION_QUAD=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0
                -DEXE=$<TARGET_FILE:fenrik> -DREADME=${package_stage}/README.txt
                -DICON=${CMAKE_BINARY_DIR}/res/tray_icon.ico -DOUTFILE=${package_setup}
                ${CMAKE_SOURCE_DIR}/packaging/fenrik.nsi
        DEPENDS fenrik ${package_stage}/README.txt ${CMAKE_BINARY_DIR}/res/tray_icon.ico
                ${CMAKE_SOURCE_DIR}/packaging/fenrik.nsi
        COMMENT "Building the installer ${package_setup}")
    list(APPEND packages ${package_setup})
else()
    message(STATUS "makensis not found: the installer is left out")
endif()

add_custom_target(packages DEPENDS ${packages})
