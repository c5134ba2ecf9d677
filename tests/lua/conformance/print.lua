-- print: wide strings go out as UTF-8 (surrogate pairs joined, a lone one
-- replaced), everything else through tostring; run by a test that matches the output.
print(L"wide \x263a", 3.5, "narrow", nil, true)
print(L"\xd83d\xde00,\xd800,")
print()
