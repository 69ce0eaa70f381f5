-- Building strings piece by piece and taking them apart again.
local total = 0
for _ = 1, 8 do
  local parts = {}
  for i = 0, 99999 do parts[#parts + 1] = string.char(97 + i % 26) end
  local s = table.concat(parts)
  local n = #s
  local count = 0
  for i = 1, n do if s:sub(i, i) == "e" then count = count + 1 end end
  for i = 0, 29999 do
    local t = "item" .. tostring(i % 100)
    if t == "item42" then count = count + 1 end
  end
  total = total + count + n
end
print(string.format("%d", total))
