@echo off
rem Started by the installer once every file is in place, in the destination folder.
echo Qel demo installed in %CD% by %sfxname%, switches:%*> installed.txt
