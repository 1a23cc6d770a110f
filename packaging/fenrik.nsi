; Installer for Fenrik: Program Files, a start-menu entry, an optional autostart entry and an uninstaller.
; The build's `packages` target passes VERSION, VERSION_QUAD, EXE, README, ICON and OUTFILE with -D.
Unicode true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Fenrik"
!define CAPTURE_WINDOW_CLASS "Fenrik.CaptureWnd"
!define ID_EXIT 40007

Name "Fenrik ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Fenrik"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "Fenrik ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "Fenrik"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "Fenrik Setup"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "© Die Entwickler des Fenrik-Projekts"

; A running copy keeps fenrik.exe in use. It is ended through its own exit command, as its tray menu
; would, so that it takes its tray icon away; a copy that does not end within a few seconds (a dialog
; of it open) is left running rather than blocking a silent run.
!macro EndRunningFenrik
    FindWindow $0 "${CAPTURE_WINDOW_CLASS}"
    ${If} $0 <> 0
        System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1)"
        System::Call "kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2"
        SendMessage $0 ${WM_COMMAND} ${ID_EXIT} 0 /TIMEOUT=5000
        System::Call "kernel32::WaitForSingleObject(p r2, i 5000)"
        System::Call "kernel32::CloseHandle(p r2)"
    ${EndIf}
!macroend

Function .onInit
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "Fenrik" SecProgram
    SectionIn RO
    !insertmacro EndRunningFenrik
    SetOutPath "$INSTDIR"
    File "/oname=fenrik.exe" "${EXE}"
    File "/oname=README.txt" "${README}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\Fenrik"
    CreateShortcut "$SMPROGRAMS\Fenrik\Fenrik.lnk" "$INSTDIR\fenrik.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Fenrik"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Die Entwickler des Fenrik-Projekts"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\fenrik.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SecProgram} $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Selected by default: a tray tool is of use only while it runs. The all-users Startup folder fits a
; per-machine installation, and a user can see and remove the entry there.
Section "Mit Windows starten (Autostart)" SecAutostart
    CreateShortcut "$SMSTARTUP\Fenrik.lnk" "$INSTDIR\fenrik.exe"
SectionEnd

; HKLM\Software\Fenrik holds the user's settings and stays; RMDir without /r keeps a folder the user
; put other files into.
Section "Uninstall"
    !insertmacro EndRunningFenrik
    Delete "$INSTDIR\fenrik.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Fenrik\Fenrik.lnk"
    RMDir "$SMPROGRAMS\Fenrik"
    Delete "$SMSTARTUP\Fenrik.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
