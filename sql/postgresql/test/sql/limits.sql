-- A result above what a field holds fails with SQLSTATE 54000 before it is allocated: an
-- allocation would have failed with another code. 430 MB of data in lines of one character
-- would be 1075 MB of text.
SELECT test.outcome($$SELECT b90_encode(textsend(repeat(repeat('x', 1000), 430000)), 1)$$);
