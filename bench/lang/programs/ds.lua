-- Data structures: a list filled and summed, a map filled and looked up.
local s = 0
for _ = 1, 10 do
  local l = {}
  for i = 0, 19999 do l[#l + 1] = i * 3 end
  for i = 1, #l do s = s + l[i] end
  local m = {}
  for i = 0, 4999 do m["k" .. tostring(i)] = i end
  for i = 0, 4999 do s = s + m["k" .. tostring(i)] end
end
print(string.format("%d", s))
