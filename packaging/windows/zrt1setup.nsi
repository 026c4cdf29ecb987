; The Windows installer of ZRT1Setup: the program folder under Program Files, a Start-menu
; shortcut for every user and an uninstaller registered under Add/Remove Programs. It installs for
; the whole machine and so asks for administrator rights; /S installs (and the uninstaller's /S
; removes) without a question, for administrators and scripts. Installing over an installed
; version upgrades it in its folder. The settings under HKEY_CURRENT_USER are the users' own:
; neither the installer nor the uninstaller touches them.
;
; Built by the target zrt_installer (packaging/windows/CMakeLists.txt), which defines:
;   PRODUCT, VERSION, PUBLISHER, COPYRIGHT, WEB, DESCRIPTION   the project's own values
;   DIST             the program folder to install (tools/windows-build.sh assembles it)
;   ICON             the program's icon
;   UNINSTALL_FILES  the folder's files and folders as Delete and RMDir lines
;   OUTFILE          the installer to write

; A 64-bit program, and a 64-bit installer: its registry and Program Files are the native ones.
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "Uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${DESCRIPTION}.lnk"
; Windows' own code for a file that is in use, the installer's exit status when a program of the
; folder still runs.
!define ERROR_SHARING_VIOLATION 32
; ... and for a run without administrator rights.
!define ERROR_ELEVATION_REQUIRED 740

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; An installed version is upgraded in its own folder.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; The installer's own version resource.
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "Comments" "${WEB}"

; Installer and uninstaller share these checks; the uninstaller's functions carry the prefix "un.".
!macro CHECKS prefix
; Per-machine: without administrator rights nothing can be written where it belongs.
Function ${prefix}RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "Admin"
        MessageBox MB_OK|MB_ICONSTOP "Для установки и удаления ${PRODUCT} нужны права администратора." /SD IDOK
        SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
        Quit
    ${EndIf}
FunctionEnd

; A running program's file cannot be replaced or removed: the operator closes the window (or
; zrt1ctl) first. In silent mode the run ends with ERROR_SHARING_VIOLATION instead of asking.
; $R0: the folder.
Function ${prefix}RequireProgramsClosed
    retry:
    StrCpy $R1 ""
    ${If} ${FileExists} "$R0\ZRT1Setup.exe"
        ClearErrors
        FileOpen $R2 "$R0\ZRT1Setup.exe" a
        ${If} ${Errors}
            StrCpy $R1 "ZRT1Setup"
        ${Else}
            FileClose $R2
        ${EndIf}
    ${EndIf}
    ${If} $R1 == ""
    ${AndIf} ${FileExists} "$R0\zrt1ctl.exe"
        ClearErrors
        FileOpen $R2 "$R0\zrt1ctl.exe" a
        ${If} ${Errors}
            StrCpy $R1 "zrt1ctl"
        ${Else}
            FileClose $R2
        ${EndIf}
    ${EndIf}
    ${If} $R1 != ""
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Программа $R1 запущена. Закройте её и нажмите «Повтор»." /SD IDCANCEL IDRETRY retry
        SetErrorLevel ${ERROR_SHARING_VIOLATION}
        Quit
    ${EndIf}
FunctionEnd
!macroend
!insertmacro CHECKS ""
!insertmacro CHECKS "un."

Function .onInit
    SetShellVarContext all
    Call RequireAdministrator
    ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 != ""
        Call RequireProgramsClosed
    ${EndIf}
FunctionEnd

Section
    ; An installed version goes first, through its own uninstaller, run in place (_?=) and waited
    ; for: no file that this version no longer ships stays behind, and an installation chosen in
    ; another folder is not left registered nowhere.
    ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 != ""
    ${AndIf} ${FileExists} "$R0\${UNINSTALLER}"
        DetailPrint "Удаление установленной версии из $R0"
        ClearErrors
        ExecWait '"$R0\${UNINSTALLER}" /S _?=$R0' $R1
        ${If} ${Errors}
        ${OrIf} $R1 != 0
            MessageBox MB_OK|MB_ICONSTOP "Не удалось удалить установленную версию из $R0 ($R1)." /SD IDOK
            SetErrorLevel 2
            Abort
        ${EndIf}
        ; Run in place, the uninstaller cannot remove itself.
        Delete "$R0\${UNINSTALLER}"
        RMDir "$R0"
    ${EndIf}

    SetOutPath "$INSTDIR"
    File /r "${DIST}/*"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    ; The shortcut starts the program in its folder, with the program's own icon.
    CreateShortcut "${SHORTCUT}" "$INSTDIR\ZRT1Setup.exe" "" "$INSTDIR\ZRT1Setup.exe" 0 \
        SW_SHOWNORMAL "" "${DESCRIPTION}"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://${WEB}/"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ZRT1Setup.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
    SetShellVarContext all
    Call un.RequireAdministrator
    StrCpy $R0 "$INSTDIR"
    Call un.RequireProgramsClosed
FunctionEnd

Section "Uninstall"
    !include "${UNINSTALL_FILES}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    Delete "${SHORTCUT}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
