@echo off
rem Turns the recorded frames into the treatment video.
rem   MZipToVideo.bat <frames folder> <output .mp4> <width>x<height> [speed code]
rem Speed codes (frames per second): 1 -^> 1, 2 -^> 2, 3 -^> 4; otherwise 2.
rem The program passes only [A-Za-z0-9._-] in the names it builds, since cmd.exe
rem expands %...% even inside quotes.
setlocal
set "rate=2"
if "%~4"=="1" set "rate=1"
if "%~4"=="3" set "rate=4"
if not exist "%~1\" exit /b 2
"%~dp0ffmpeg.exe" -nostdin -y -loglevel error -framerate %rate% -start_number 0 -i "%~1\Stage_%%d.png" -vf "scale=trunc(iw/2)*2:trunc(ih/2)*2" -c:v libx264 -pix_fmt yuv420p -r %rate% "%~2"
endlocal
