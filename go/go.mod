module libb90.invalid/b90

go 1.19
