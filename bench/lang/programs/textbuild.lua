-- Building text from pieces: words, numbers and separators.
local total = 0
for _ = 1, 20 do
  local parts = {}
  for i = 0, 19999 do
    parts[#parts + 1] = "item " .. tostring(i) .. ": " .. tostring(i * 2) .. ";"
  end
  total = total + #table.concat(parts)
end
print(string.format("%d", total))
