; The Windows installer of TelpaVidu, in Spanish. Built by scripts/windows.sh:
;   makensis -DVERSION=0.1.0 -DORIGEN=<deployed folder> -DICONO=<.ico> -DLISTA=<files.nsh>
;            -DSALIDA=<installer .exe> telpavidu.nsi
; ORIGEN holds the program as it runs (executables, DLLs, Qt plugins, translations, help,
; templates); LISTA deletes exactly those files, so the uninstaller removes nothing else: the
; user's databases and backups live in %LOCALAPPDATA%\TelpaVidu and stay.
; Silent: /S, with /AllUsers or /CurrentUser (the default is the mode of a previous install).

; A 64-bit installer for a 64-bit program: it runs where the program can, Wine's 64-bit
; prefix included.
Target amd64-unicode
SetCompressor /SOLID lzma

!define NOMBRE "TelpaVidu"
!define EDITOR "Equipo TelpaVidu"
!define CLAVE "Software\TelpaVidu\Instalacion"
!define CLAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\TelpaVidu"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${NOMBRE}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${CLAVE}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "Modo"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${CLAVE}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "Carpeta"

!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include WordFunc.nsh

Name "${NOMBRE} ${VERSION}"
OutFile "${SALIDA}"
BrandingText "${NOMBRE} ${VERSION}"

!define MUI_ICON "${ICONO}"
!define MUI_UNICON "${ICONO}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Este asistente instalará ${NOMBRE} ${VERSION}, evaluación de pavimentos urbanos y plan comunal de mantenimiento.$\r$\n$\r$\nSus bases de datos de casos y respaldos se guardan aparte, en su carpeta de datos de aplicación (%LOCALAPPDATA%\${NOMBRE}): instalar, actualizar o desinstalar el programa no los toca."
!define MUI_FINISHPAGE_RUN "$INSTDIR\telpavidu.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Iniciar ${NOMBRE}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductName" "${NOMBRE}"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileDescription" "Instalador de ${NOMBRE}"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "LegalCopyright" "${EDITOR}"

; The version installed for this user or for all, whichever is newer ("" when none).
Function VersionInstalada
    SetRegView 64
    ReadRegStr $0 HKCU "${CLAVE_DESINSTALAR}" "DisplayVersion"
    ReadRegStr $1 HKLM "${CLAVE_DESINSTALAR}" "DisplayVersion"
    ${If} $0 == ""
        StrCpy $0 $1
    ${ElseIf} $1 != ""
        ${VersionCompare} $0 $1 $2
        ${If} $2 == 2
            StrCpy $0 $1
        ${EndIf}
    ${EndIf}
FunctionEnd

Function .onInit
    SetRegView 64
    !insertmacro MULTIUSER_INIT
    ; A newer version is replaced only when the user says so; a silent install leaves it.
    Call VersionInstalada
    ${If} $0 != ""
        ${VersionCompare} $0 "${VERSION}" $2
        ${If} $2 == 1
            MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "Ya está instalada la versión $0 de ${NOMBRE}, más nueva que esta (${VERSION}).$\r$\n$\r$\n¿Desea reemplazarla por la versión ${VERSION}, más antigua?" /SD IDNO IDYES reemplazar
            SetErrorLevel 3
            Abort
            reemplazar:
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "${NOMBRE}"
    SetOutPath "$INSTDIR"
    ; A previous version's libraries and plugins go first, so none of another build stays.
    Delete "$INSTDIR\*.dll"
    RMDir /r "$INSTDIR\platforms"
    RMDir /r "$INSTDIR\sqldrivers"
    RMDir /r "$INSTDIR\imageformats"
    RMDir /r "$INSTDIR\styles"
    RMDir /r "$INSTDIR\iconengines"
    RMDir /r "$INSTDIR\translations"
    File /r "${ORIGEN}\*.*"
    WriteUninstaller "$INSTDIR\desinstalar.exe"

    CreateShortcut "$SMPROGRAMS\${NOMBRE}.lnk" "$INSTDIR\telpavidu.exe" "" "$INSTDIR\telpavidu.ico" 0 SW_SHOWNORMAL "" "Evaluación de pavimentos urbanos y plan comunal de mantenimiento"
    CreateShortcut "$DESKTOP\${NOMBRE}.lnk" "$INSTDIR\telpavidu.exe" "" "$INSTDIR\telpavidu.ico"

    WriteRegStr SHCTX "${CLAVE}" "Carpeta" "$INSTDIR"
    WriteRegStr SHCTX "${CLAVE}" "Modo" "$MultiUser.InstallMode"
    WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "DisplayName" "${NOMBRE}"
    WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "Publisher" "${EDITOR}"
    WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\telpavidu.ico"
    WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\desinstalar.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${CLAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${CLAVE_DESINSTALAR}" "NoModify" 1
    WriteRegDWORD SHCTX "${CLAVE_DESINSTALAR}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; Exactly the files installed; a folder is removed only when nothing else is left in it.
    !include "${LISTA}"
    Delete "$INSTDIR\desinstalar.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${NOMBRE}.lnk"
    Delete "$DESKTOP\${NOMBRE}.lnk"
    ; Only the installation's keys: the program's settings (Software\TelpaVidu\TelpaVidu) stay.
    DeleteRegKey SHCTX "${CLAVE}"
    DeleteRegKey /ifempty SHCTX "Software\TelpaVidu"
    DeleteRegKey SHCTX "${CLAVE_DESINSTALAR}"
    DetailPrint "Sus bases de datos y respaldos quedan en su carpeta de datos (%LOCALAPPDATA%\${NOMBRE})."
SectionEnd
