C:\FILES\GAMES 10 Games and fun
C:\FILES\UTILS 20 Utilities
C:\FILES\SYSOP 999 For the sysop only
