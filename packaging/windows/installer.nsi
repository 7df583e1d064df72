; The per-user installer of the VESKOR desktop program. tools/release builds
; it; every value that depends on the build comes in as a define:
;   makensis -DVERSION=0.3.1 -DVERSION_NUMBERS=0.3.1.0 -DPROGRAM=<veskor.exe>
;            -DICON=<veskor.ico> -DIDENTIFIER=<application identifier>
;            -DOUTFILE=<installer.exe> [-DSIGN=<tools/authenticode>] installer.nsi
; With SIGN, the uninstaller is given an Authenticode signature as it is
; built (so the copy an installation writes is signed) and the installer
; once it is written; SIGN's settings come from its environment
; (tools/release sets them). The publisher is the one of packaging/publisher.
;
; Options (the update hand-off passes /P /UPDATE /R /ARGS ...):
;   /S        silent: nothing shown, nothing asked
;   /P        passive: progress only, nothing asked
;   /UPDATE   an update of an installed copy: replace it without asking
;   /R        start the program when the installation succeeded
;   /ARGS ... the rest of the command line, as written, is the command line
;             the program is started with (the hand-off passes at most one
;             deep link there, in a form no installer reads a switch in)
;   /D=DIR    NSIS's own, always last: where to install. An update installs
;             where the installed copy is (its uninstall entry's
;             InstallLocation), whatever /D= says. Any run refuses a folder
;             that holds other files and is not a VESKOR installation.
; The user's data (window state in the roaming profile, the device key in
; the system's key storage, the engine's profile with the site's login in
; $LOCALAPPDATA\<identifier>\EBWebView) lives outside the installation
; folder: an update never touches it, and the uninstaller keeps it; only a
; person uninstalling interactively may choose to remove the engine's profile.

!ifndef VERSION | VERSION_NUMBERS | PROGRAM | ICON | IDENTIFIER | OUTFILE
  !error "VERSION, VERSION_NUMBERS, PROGRAM, ICON, IDENTIFIER and OUTFILE must be defined"
!endif

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include FileFunc.nsh
; ReadOptions, shared with the test that feeds the hand-off's command lines
; to an installer.
!include "options.nsh"

!define PRODUCT "VESKOR"
; makensis works in the folder of this file.
!define /file PUBLISHER "../publisher"
!define EXE "veskor.exe"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SCHEME_KEY "Software\Classes\veskor"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; Where the program has the engine keep its profile (cookies, the site's
; login, web storage).
!define ENGINE_DATA "$LOCALAPPDATA\${IDENTIFIER}\EBWebView"
; The running copy holds this mutex until it ends (its single-instance claim).
!define RUNNING_MUTEX "${IDENTIFIER}-sim"
; An update starts while the old copy is ending: it has handed over and
; exits at once, so a copy still running after this long is not ending.
!define RUNNING_WAIT_MS 10000
!define SYNCHRONIZE_AND_MODIFY 0x00100001
!define WAIT_OBJECT_0 0
!define WAIT_ABANDONED 128
!define EXIT_FAILED 2

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
ShowInstDetails show
ShowUninstDetails show
AllowSkipFiles off

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!ifdef SIGN
  ; A failed signature fails the build.
  !uninstfinalize '"${SIGN}" sign "%1" "${PRODUCT} uninstaller" ${UNINSTALLER}' = 0
  !finalize '"${SIGN}" sign "%1" "${PRODUCT} ${VERSION} installer"' = 0
!endif

Page instfiles
UninstPage instfiles

Var Staging
Var Previous
Var TargetKind

!insertmacro READ_OPTIONS ""
!insertmacro READ_OPTIONS "un."

; Waits, bounded, for a running copy of the program to end. Sets the error
; flag when one is still running.
!macro WAIT_FOR_RUNNING_COPY UN
Function ${UN}WaitForRunningCopy
  ClearErrors
  retry:
  System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE_AND_MODIFY}, i 0, w "${RUNNING_MUTEX}") p .r0'
  ${If} $0 == 0
    Return
  ${EndIf}
  DetailPrint "Waiting for the running ${PRODUCT} to end"
  System::Call 'kernel32::WaitForSingleObject(p r0, i ${RUNNING_WAIT_MS}) i .r1'
  ${If} $1 == ${WAIT_OBJECT_0}
  ${OrIf} $1 == ${WAIT_ABANDONED}
    ; The wait took the mutex over from the copy that ended: give it back.
    System::Call 'kernel32::ReleaseMutex(p r0)'
    System::Call 'kernel32::CloseHandle(p r0)'
    Return
  ${EndIf}
  System::Call 'kernel32::CloseHandle(p r0)'
  ${If} $Passive == 0
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is still running. Close it, then choose Retry." \
      /SD IDCANCEL IDRETRY retry
  ${EndIf}
  SetErrors
FunctionEnd
!macroend
!insertmacro WAIT_FOR_RUNNING_COPY ""
!insertmacro WAIT_FOR_RUNNING_COPY "un."

; What a folder is to the installer. In: $0 the folder. Out: $1, one of
;   absent  nothing by that name
;   empty   an empty folder
;   veskor  a VESKOR installation: it holds the program and the uninstaller
;   ours    a folder that holds some of those and nothing else
;   other   anything else (a file, a folder with other things in it)
; Uses $2 to $5.
Function FolderKind
  ${IfNot} ${FileExists} "$0\*.*"
    StrCpy $1 absent
    ${IfThen} ${FileExists} $0 ${|} StrCpy $1 other ${|}
    Return
  ${EndIf}
  StrCpy $2 0 ; our files
  StrCpy $3 0 ; anything else
  FindFirst $4 $5 "$0\*.*"
  ${DoWhile} $5 != ""
    ${If} $5 == "${EXE}"
    ${OrIf} $5 == "${UNINSTALLER}"
      IntOp $2 $2 + 1
    ${ElseIf} $5 != "."
    ${AndIf} $5 != ".."
      IntOp $3 $3 + 1
    ${EndIf}
    FindNext $4 $5
  ${Loop}
  FindClose $4
  ${If} ${FileExists} "$0\${EXE}"
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    StrCpy $1 veskor
  ${ElseIf} $3 > 0
    StrCpy $1 other
  ${ElseIf} $2 > 0
    StrCpy $1 ours
  ${Else}
    StrCpy $1 empty
  ${EndIf}
FunctionEnd

!macro FAIL TEXT
  DetailPrint "${TEXT}"
  SetErrorLevel ${EXIT_FAILED}
  Abort "${TEXT}"
!macroend

Function .onInit
  SetShellVarContext current
  ${GetParameters} $R0
  Call ReadOptions
  ${If} $Passive == 1
    SetAutoClose true
  ${EndIf}
  ReadRegStr $Previous HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $Update == 1
    ; An update replaces the installed copy where it is, whatever /D= says.
    ReadRegStr $INSTDIR HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${IfThen} $INSTDIR == "" ${|} StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}" ${|}
  ${EndIf}
  ${If} $Previous != ""
  ${AndIf} $Update == 0
  ${AndIf} $Passive == 0
    MessageBox MB_OKCANCEL|MB_ICONQUESTION "${PRODUCT} $Previous is installed. Replace it with ${VERSION}?" \
      /SD IDOK IDOK +2
    Abort
  ${EndIf}
FunctionEnd

; Removes a folder an earlier run left beside the installation; fails when
; it holds anything else.
!macro CLEAR_LEFTOVER FOLDER
  StrCpy $0 "${FOLDER}"
  Call FolderKind
  ${If} $1 == other
    !insertmacro FAIL "$0 holds other files; nothing was installed."
  ${EndIf}
  ${IfThen} $1 != absent ${|} RMDir /r $0 ${|}
!macroend

; The new files are complete in a folder beside the installation before the
; old ones move: a failure at any step leaves the installed copy as it was.
Section "${PRODUCT}"
  StrCpy $Staging "$INSTDIR.new"
  StrCpy $R9 "$INSTDIR.old"
  ; Only an installation, or an empty folder, is replaced; the folders beside
  ; it are removed only when they hold nothing but what an earlier run of
  ; this installer left there. Anything else stays as it is.
  StrCpy $0 $INSTDIR
  Call FolderKind
  StrCpy $TargetKind $1
  ${If} $TargetKind != absent
  ${AndIf} $TargetKind != empty
  ${AndIf} $TargetKind != veskor
    !insertmacro FAIL "$INSTDIR holds other files and is not a ${PRODUCT} installation; nothing was installed."
  ${EndIf}
  !insertmacro CLEAR_LEFTOVER $Staging
  !insertmacro CLEAR_LEFTOVER $R9
  ClearErrors
  CreateDirectory $Staging
  SetOutPath $Staging
  File "/oname=${EXE}" "${PROGRAM}"
  WriteUninstaller "$Staging\${UNINSTALLER}"
  SetOutPath $TEMP
  ${If} ${Errors}
    RMDir /r $Staging
    !insertmacro FAIL "The new files could not be written."
  ${EndIf}

  Call WaitForRunningCopy
  ${If} ${Errors}
    RMDir /r $Staging
    !insertmacro FAIL "${PRODUCT} is still running; the installed copy was left as it was."
  ${EndIf}

  ; An empty folder is taken away (it goes only while empty) and made again.
  ${IfThen} $TargetKind == empty ${|} RMDir $INSTDIR ${|}
  ${If} $TargetKind == veskor
    ClearErrors
    Rename $INSTDIR $R9
    ${If} ${Errors}
      RMDir /r $Staging
      !insertmacro FAIL "The installed copy is in use; it was left as it was."
    ${EndIf}
  ${EndIf}
  ClearErrors
  Rename $Staging $INSTDIR
  ${If} ${Errors}
    Rename $R9 $INSTDIR
    RMDir /r $Staging
    !insertmacro FAIL "The new files could not be moved into place; the installed copy was left as it was."
  ${EndIf}
  ; Whatever of the old copy cannot go now goes with the next installation.
  RMDir /r $R9

  ; The scheme: a link starts the program with the link as its one argument.
  WriteRegStr HKCU "${SCHEME_KEY}" "" "URL:${PRODUCT}"
  WriteRegStr HKCU "${SCHEME_KEY}" "URL Protocol" ""
  WriteRegStr HKCU "${SCHEME_KEY}\DefaultIcon" "" '"$INSTDIR\${EXE}",0'
  WriteRegStr HKCU "${SCHEME_KEY}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'

  CreateShortCut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  ${GetSize} $INSTDIR "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\${EXE}",0'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function .onInstSuccess
  ${If} $Relaunch == 1
    Exec '"$INSTDIR\${EXE}" $RelaunchArgs'
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
  ${GetParameters} $R0
  Call un.ReadOptions
FunctionEnd

Section "Uninstall"
  Call un.WaitForRunningCopy
  ${If} ${Errors}
    !insertmacro FAIL "${PRODUCT} is still running; nothing was removed."
  ${EndIf}
  ; Only what points at this installation is removed.
  ReadRegStr $0 HKCU "${SCHEME_KEY}\shell\open\command" ""
  ${If} $0 == '"$INSTDIR\${EXE}" "%1"'
    DeleteRegKey HKCU "${SCHEME_KEY}"
  ${EndIf}
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir $INSTDIR

  ; The sign-in is the person's data: asked only when someone is there to
  ; answer, and kept unless they say otherwise.
  ${If} $Passive == 0
  ${AndIfNot} ${Silent}
  ${AndIf} ${FileExists} "${ENGINE_DATA}\*.*"
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 \
      "Also remove your ${PRODUCT} sign-in and browsing data from this computer?" /SD IDNO IDNO keep_engine_data
    RMDir /r "${ENGINE_DATA}"
    RMDir "$LOCALAPPDATA\${IDENTIFIER}"
    keep_engine_data:
  ${EndIf}
SectionEnd
