; Installer for Fenrik: Program Files, a start-menu entry, an optional autostart entry and an uninstaller.
; The build's `packages` target passes VERSION, VERSION_QUAD, EXE, README, ICON and OUTFILE with -D.
Unicode true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh
!include Sections.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Fenrik"
!define CAPTURE_WINDOW_CLASS "Fenrik.CaptureWnd"
!define ID_EXIT 40007

Var Upgrade         ; 1: an install was found, and is upgraded where it is
Var WasRunning      ; 1: a copy ran when the installer started; it is started again at the end
Var CreatedFolder   ; the outermost folder of the install path that this install creates, if any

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
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\fenrik.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Fenrik jetzt starten"
!insertmacro MUI_PAGE_FINISH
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
; of it open) is left running, and its file then can't be replaced or removed.
!macro EndRunningFenrik
    FindWindow $0 "${CAPTURE_WINDOW_CLASS}"
    ${If} $0 <> 0
        System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1)"
        System::Call "kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2"
        StrCpy $WasRunning 1
        SendMessage $0 ${WM_COMMAND} ${ID_EXIT} 0 /TIMEOUT=5000
        System::Call "kernel32::WaitForSingleObject(p r2, i 5000)"
        System::Call "kernel32::CloseHandle(p r2)"
    ${EndIf}
!macroend

; An upgrade stays where it is installed (see .onInit): no folder to choose.
Function SkipFolderOnUpgrade
    ${If} $Upgrade == 1
        Abort
    ${EndIf}
FunctionEnd

; A copy that ran before runs again; interactive, the finish page's box decides.
Function .onInstSuccess
    ${If} ${Silent}
    ${AndIf} $WasRunning == 1
        Exec '"$INSTDIR\fenrik.exe"'
    ${EndIf}
FunctionEnd

; An upgrade that did not replace the program leaves the old one as it was: running, if it ran.
Function .onInstFailed
    FindWindow $0 "${CAPTURE_WINDOW_CLASS}"
    ${If} $WasRunning == 1
    ${AndIf} $0 = 0
        Exec '"$INSTDIR\fenrik.exe"'
    ${EndIf}
FunctionEnd

; Called before the install path is made: the outermost of its folders that does not exist yet.
Function NoteCreatedFolder
    StrCpy $CreatedFolder ""
    StrCpy $0 $INSTDIR
    ${Do}
        ${If} $0 == ""
        ${OrIf} ${FileExists} "$0\*.*"
            ${ExitDo}
        ${EndIf}
        StrCpy $CreatedFolder $0
        ${GetParent} $0 $0
    ${Loop}
FunctionEnd

; The program first, and nothing else unless it is in place: a copy that did not end, or one in
; another user's session, keeps the old file, and then the old install stays whole.
Function PlaceProgram
    retry:
    ClearErrors
    SetOverwrite try
    File "/oname=fenrik.exe" "${EXE}"
    SetOverwrite on
    ${If} ${Errors}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "$INSTDIR\fenrik.exe lässt sich nicht ersetzen: Fenrik läuft noch, vielleicht in der Sitzung eines anderen Benutzers. Beenden Sie es und wählen Sie „Wiederholen“. „Abbrechen“ lässt die bisherige Installation, wie sie ist." \
            /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        Abort "Fenrik wurde nicht aktualisiert."
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "Fenrik" SecProgram
    SectionIn RO
    !insertmacro EndRunningFenrik
    Call NoteCreatedFolder
    SetOutPath "$INSTDIR"
    Call PlaceProgram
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
    ; An upgrade creates no folder and keeps what the first install noted.
    ${If} $CreatedFolder != ""
        WriteRegStr HKLM "${UNINSTALL_KEY}" "CreatedFolder" "$CreatedFolder"
    ${EndIf}
SectionEnd

; Selected by default: a tray tool is of use only while it runs. The all-users Startup folder fits a
; per-machine installation, and a user can see and remove the entry there.
Section "Mit Windows starten (Autostart)" SecAutostart
    CreateShortcut "$SMSTARTUP\Fenrik.lnk" "$INSTDIR\fenrik.exe"
SectionEnd

; Unticked, an earlier install's autostart entry goes.
Section "-NoAutostart"
    ${IfNot} ${SectionIsSelected} ${SecAutostart}
        Delete "$SMSTARTUP\Fenrik.lnk"
    ${EndIf}
SectionEnd

; An existing install is upgraded where it is, whatever folder was asked for: a second one elsewhere
; would leave the first without its uninstall entry. Its choice of autostart is the default.
Function .onInit
    SetShellVarContext all
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        StrCpy $INSTDIR $0
        StrCpy $Upgrade 1
        ${IfNot} ${FileExists} "$SMSTARTUP\Fenrik.lnk"
            !insertmacro UnselectSection ${SecAutostart}
        ${EndIf}
    ${EndIf}
FunctionEnd

; The program first, and nothing else unless it is gone: a copy that did not end, or one in another
; user's session, keeps it, and then the install stays whole, to be uninstalled later.
Function un.RemoveProgram
    retry:
    ClearErrors
    Delete "$INSTDIR\fenrik.exe"
    ${If} ${Errors}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "$INSTDIR\fenrik.exe lässt sich nicht löschen: Fenrik läuft noch, vielleicht in der Sitzung eines anderen Benutzers. Beenden Sie es und wählen Sie „Wiederholen“. „Abbrechen“ lässt Fenrik installiert." \
            /SD IDCANCEL IDRETRY retry
        SetErrorLevel 2
        Abort "Fenrik wurde nicht deinstalliert."
    ${EndIf}
FunctionEnd

; The folders above the install path that the install created, as far as they are empty now.
Function un.RemoveCreatedFolders
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "CreatedFolder"
    ${If} $1 == ""
        Return
    ${EndIf}
    StrLen $2 $1
    ${GetParent} $INSTDIR $0
    StrLen $3 $0
    ${DoWhile} $3 >= $2
        ClearErrors
        RMDir $0
        ${If} ${Errors}
            ${ExitDo}
        ${EndIf}
        ${GetParent} $0 $0
        StrLen $3 $0
    ${Loop}
FunctionEnd

; The snippets' temporary pictures, Fenrik0001.jpg to Fenrik0016.jpg, and no other file.
Function un.RemoveTemporaryPictures
    StrCpy $0 1
    ${Do}
        IntFmt $1 "Fenrik%04d.jpg" $0
        Delete "$TEMP\$1"
        IntOp $0 $0 + 1
    ${LoopUntil} $0 > 16
FunctionEnd

; HKLM\Software\Fenrik holds the user's settings and stays; RMDir without /r keeps a folder the user
; put other files into.
Section "Uninstall"
    !insertmacro EndRunningFenrik
    Call un.RemoveProgram
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Call un.RemoveCreatedFolders
    Delete "$SMPROGRAMS\Fenrik\Fenrik.lnk"
    RMDir "$SMPROGRAMS\Fenrik"
    Delete "$SMSTARTUP\Fenrik.lnk"
    Call un.RemoveTemporaryPictures
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
